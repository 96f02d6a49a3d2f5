// Writer of a description collection's list file ("units\units", "avia\avia",
// ...): one "<type keyword> <description name>" line per description.
#pragma once
#include <string>
#include <utility>
#include <vector>

// The list in file order (the collection holds it reversed). An empty list is a
// file of comments only. False with the reason for a keyword or name that is
// empty, not one lower-case token, or a name longer than 15 characters.
bool desc_list_encode(const std::string& collection, const std::vector<std::pair<std::string, std::string>>& entries,
                      std::string& out, std::string& error);
