// Finding kinds by name; loading every kind's description file through the three line
// queues, its graphics and the terrain tiles.
#include "world/land/land_registry.h"

#include <cstdio>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "world/descriptions/desc_reader.h"
#include "world/land/land_kinds.h"
#include "world/land/terrain_tiles.h"

// Loads the registered kinds one after another: description read, graphics loaded, description
// applied, then the terrain tiles once all have succeeded. While a description is read, default,
// type and obj lines are copied into three shared queues and other lines go straight to the kind.
// land_desc_apply then replays the queues from broad to narrow, so an object's own line comes
// after the type and default lines for the same key. The queues hold one kind's lines at a time,
// so each read must be followed by its apply before the next kind is read.
const char* const LAND_KIND_NAMES[LAND_KIND_COUNT] = {"unit", "fre",  "trop", "tree", "stand", "vor",
                                                      "cliff", "dom", "most", "lay",  "zabor", "ponton"};

namespace {

constexpr const char* kTag = "LAND_BASE";

// One queued description line: a heap copy of the whole line.
struct LINE_NODE {
  LINE_NODE* next;
  char* text;
};

// The default, type and object lines of the kind being read, in file order.
struct LINE_QUEUE {
  LINE_NODE* first = nullptr;
  // The link that the next node goes into: first while the queue is empty, afterwards the last
  // node's next, so appending needs no empty case. It points into the queue itself, so a copied
  // queue would append to the original.
  LINE_NODE** last = &first;
};
LINE_QUEUE g_queues[3];
enum { QUEUE_DEFAULT = 0, QUEUE_TYPE = 1, QUEUE_OBJECT = 2 };

void free_queue(LINE_QUEUE& queue) {
  for (LINE_NODE* node = queue.first; node;) {
    LINE_NODE* next = node->next;
    mem_free(node->text);
    mem_free(node);
    node = next;
  }
  queue.first = nullptr;
  // Without this, last would still point into a freed node and the next append would write there.
  queue.last = &queue.first;
}

void free_queues() {
  for (LINE_QUEUE& queue : g_queues) free_queue(queue);
}

int append_line(LINE_QUEUE& queue, const char* line) {
  size_t length = strlen(line);
  LINE_NODE* node = static_cast<LINE_NODE*>(mem_alloc(sizeof(LINE_NODE), "%s", ""));
  char* text = static_cast<char*>(mem_alloc(length + 1, "%s", ""));
  if (!node || !text) {
    // Either allocation may have succeeded alone, so both are given back; the queue has not been
    // touched yet.
    mem_free(node);
    mem_free(text);
    return 0;
  }
  memcpy(text, line, length + 1);
  node->next = nullptr;
  node->text = text;
  *queue.last = node;
  queue.last = &node->next;
  return 1;
}

// Tokenises the line from the start of token `from`; an absent token gives no values.
void tokenize_from(LINE_TOKENIZER* rest, const LINE_TOKENIZER* whole, const char* line, int from) {
  tokenizer_init(rest);
  // Numbers the remaining tokens from 0 again, so a handler finds its first value at index 0
  // whatever came before it. For "hp obj 5 300" and from 3, token 0 of rest is 300.
  tokenize_line(rest, from < whole->count ? line + whole->start_offset[from] : "");
}

int refuse(LAND_BASE* kind, const char* line) {
  report_error(kTag, "invalid %s desc line\n%s", kind->kind_name, line);
  return 0;
}

int apply_queue(LAND_BASE* kind, int which) {
  LINE_TOKENIZER whole, rest;
  tokenizer_init(&whole);
  for (LINE_NODE* node = g_queues[which].first; node; node = node->next) {
    tokenize_line(&whole, node->text);
    char key[TOKEN_MAX_TEXT];
    memcpy(key, whole.lower_text[0], sizeof key);
    int ok = 1;
    if (which == QUEUE_DEFAULT) {
      tokenize_from(&rest, &whole, node->text, 2);
      ok = kind->apply_default(key, &rest);
    } else if (which == QUEUE_TYPE) {
      int type = whole.int_value[2];
      tokenize_from(&rest, &whole, node->text, 3);
      ok = kind->apply_type(key, &rest, type);
    } else {
      int index = whole.int_value[2];
      int low = 0, high = 0;
      kind->index_range(&low, &high);
      // high is exclusive: with a range of 0 to 128, index 127 is applied and 128 is not. A line
      // outside the range is reported and skipped without failing the load, unlike a line the kind
      // refuses.
      if (index < low || index >= high) {
        report_error(kTag,
                     "Бурмот, ну нахорена писать параметры объектам, которых нет\nнапример домам с номерами >127 ?");
        continue;
      }
      tokenize_from(&rest, &whole, node->text, 3);
      ok = kind->parse_object_line(key, &rest, index);
    }
    if (!ok) return refuse(kind, node->text);
  }
  return 1;
}

}  // namespace

int land_kind_find(const char* name) {
  for (int k = 0; k < LAND_KIND_COUNT; ++k)
    if (strcmp(name, LAND_KIND_NAMES[k]) == 0) return k;
  return -1;
}

int land_kind_find_field(const char field[LAND_NAME_SIZE]) {
  for (int k = 0; k < LAND_KIND_COUNT; ++k)
    if (strncmp(field, LAND_KIND_NAMES[k], LAND_NAME_SIZE) == 0) return k;
  return -1;
}

int land_desc_read(LAND_BASE* kind) {
  char name[64];
  snprintf(name, sizeof name, "land\\%s", kind->kind_name);
  DESC_READER_SCOPE scope;
  if (!open_desc_reader(&scope.reader, name)) return 0;
  // Lines left by a read that was never applied would otherwise be applied to this kind.
  free_queues();
  LINE_TOKENIZER tokens, rest;
  tokenizer_init(&tokens);
  const char* line = nullptr;
  for (int answer; (answer = next_desc_line(&scope.reader, &tokens, &line)) != DESC_LINE_END;) {
    if (answer == DESC_LINE_TOO_LONG) {
      free_queues();
      return refuse(kind, line);
    }
    // token_equals answers 0 for a match, as strcmp does. The word compared is token 1, because
    // token 0 holds the key.
    int queue = token_equals(&tokens, 1, "default") == 0 ? QUEUE_DEFAULT
                : token_equals(&tokens, 1, "type") == 0  ? QUEUE_TYPE
                : token_equals(&tokens, 1, "obj") == 0   ? QUEUE_OBJECT
                                                         : -1;
    if (queue >= 0) {
      if (!append_line(g_queues[queue], line)) {
        free_queues();
        return refuse(kind, line);
      }
      continue;
    }
    char key[TOKEN_MAX_TEXT];
    memcpy(key, tokens.lower_text[0], sizeof key);
    tokenize_from(&rest, &tokens, line, 1);
    // These keys take effect during the read, so load_graphics already works with them, while
    // queued lines reach the kind only after its graphics.
    if (!kind->parse_kind_key(key, &rest)) {
      free_queues();
      return refuse(kind, line);
    }
  }
  return 1;
}

int land_desc_apply(LAND_BASE* kind) {
  // A refused line stops the later queues too, but what was applied before it stays in the kind;
  // the queues are freed either way.
  int ok = apply_queue(kind, QUEUE_DEFAULT) && apply_queue(kind, QUEUE_TYPE) && apply_queue(kind, QUEUE_OBJECT);
  free_queues();
  return ok;
}

void reset_land_descriptions() {
  for (LAND_BASE* kind : g_land_registry)
    if (kind) kind->reset_descriptions();
  land_clear_levels();
}

int load_land_objects() {
  reset_land_descriptions();
  for (LAND_BASE* kind : g_land_registry) {
    if (!kind) continue;
    if (!land_desc_read(kind) || !kind->load_graphics() || !land_desc_apply(kind)) {
      free_queues();
      return 0;
    }
  }
  return load_terrain_tiles();
}

void unload_land_objects() {
  free_terrain_tiles();
  for (LAND_BASE* kind : g_land_registry)
    if (kind) kind->unload();
}
