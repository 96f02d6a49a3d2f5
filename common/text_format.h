// Formats loaded from the text table are data: before one is used as a printf
// format, its conversions are checked against the arguments the caller passes.
#pragma once
#include <type_traits>

// 1 when every conversion of format takes the next argument of kinds in order
// ('i' an int, 's' a text) and no conversion is left without an argument; '%%'
// is plain text. Flags, a width and a precision in digits are allowed, '*', '$',
// '%n' and length modifiers are not.
int text_format_matches(const char* format, const char* kinds);

// What each argument travels as, and its kind letter.
template <typename T>
constexpr char text_arg_kind() {
  static_assert(std::is_integral_v<T> || std::is_enum_v<T> || std::is_convertible_v<T, const char*>,
                "text formats take integers and texts");
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return 'i';
  else
    return 's';
}
template <typename T>
inline auto text_arg_value(T value) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return static_cast<int>(value);
  else
    return static_cast<const char*>(value);
}
