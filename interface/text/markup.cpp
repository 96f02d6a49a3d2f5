// The text mark-up: groups between tildes that change colour and font, insert names,
// numbers, times and key labels, and play sounds, building a line's chunks.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/input/keymap.h"
#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/font.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_channels.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "interface/text/markup_chunks.h"
#include "interface/text/markup_test_seam.h"
#include "interface/text/message_log.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "world/players/players.h"

namespace {

constexpr int CHUNK_MAX = 127;        // characters of a chunk and of a group
constexpr int STACK_SIZE = 256;
constexpr int INSERT_DEPTH = 4;       // groups inside inserted texts, nested
// The work of one line is bounded, whatever its inserted texts do: inserts may insert
// themselves at every level, so the nesting limit alone lets the work grow
// exponentially. Once either budget is spent scanning stops and the line is built
// from what was collected.
constexpr int SCAN_BUDGET = 4096;     // characters scanned, inserted texts included
constexpr int CHUNK_BUDGET = 64;
constexpr int32_t DEFAULT_COLOUR = 63;
constexpr int32_t COLOUR_MIN = 1, COLOUR_MAX = 240;
constexpr int32_t TICKS_PER_SECOND = 25;
constexpr int TEXT_SPACING = 2;

MARKUP_STEP_OBSERVER g_step_observer = nullptr;

enum STACK_KIND : uint8_t { STACK_COLOUR, STACK_FONT };

struct STACK_ENTRY {
  STACK_KIND kind;
  const void* value;
};

// The working state while one line is built.
struct MARKUP_PARSER {
  MESSAGE_LINE* line;
  MSG_CHUNK* last_chunk;
  const FONT* font;
  const uint16_t* colours;
  char buffer[CHUNK_MAX + 1];
  int length;
  STACK_ENTRY stack[STACK_SIZE];
  int depth;
  int scanned;   // characters read, against SCAN_BUDGET
  int chunks;    // chunks made, against CHUNK_BUDGET
  bool spent;    // a budget ran out: nothing more is scanned
  bool failed;   // out of memory: the line is not shown
};

// Takes one character of the scan from the budget; false once it is spent.
bool take_character(MARKUP_PARSER& p) {
  if (p.spent) return false;
  if (p.scanned >= SCAN_BUDGET) {
    p.spent = true;
    return false;
  }
  ++p.scanned;
  if (g_step_observer) g_step_observer();
  return true;
}

void flush(MARKUP_PARSER& p) {
  if (p.length == 0) return;
  if (p.chunks >= CHUNK_BUDGET) {
    p.spent = true;
    p.length = 0;
    return;
  }
  p.buffer[p.length] = 0;
  auto* chunk = static_cast<MSG_CHUNK*>(mem_alloc(sizeof(MSG_CHUNK), "msgchunk"));
  char* text = chunk ? static_cast<char*>(mem_alloc(size_t(p.length) + 1, "msgchunkstr")) : nullptr;
  if (!text) {
    mem_free(chunk);
    p.failed = true;
    p.length = 0;
    return;
  }
  std::memcpy(text, p.buffer, size_t(p.length) + 1);
  *chunk = MSG_CHUNK{nullptr, text, p.font, p.colours};
  if (p.last_chunk)
    p.last_chunk->next = chunk;
  else
    p.line->picture = chunk;
  p.last_chunk = chunk;
  p.length = 0;
  // The last chunk there may be: what would follow could never be shown.
  if (++p.chunks == CHUNK_BUDGET) p.spent = true;
}

void append(MARKUP_PARSER& p, char c) {
  if (p.length < CHUNK_MAX) p.buffer[p.length++] = c;
}

void set_colours(MARKUP_PARSER& p, const uint16_t* colours) {
  if (colours == p.colours) return;
  flush(p);
  p.colours = colours;
}

void set_font(MARKUP_PARSER& p, const FONT* font) {
  if (font == p.font) return;
  flush(p);
  p.font = font;
}

void push(MARKUP_PARSER& p, STACK_KIND kind, const void* value) {
  if (p.depth < STACK_SIZE) p.stack[p.depth++] = STACK_ENTRY{kind, value};
}

// Only an entry of its own kind is taken.
const void* pop(MARKUP_PARSER& p, STACK_KIND kind) {
  if (p.depth == 0 || p.stack[p.depth - 1].kind != kind) return nullptr;
  return p.stack[--p.depth].value;
}

void scan(MARKUP_PARSER& p, const char* text, int depth);

// Inserts a text as the scanner reads it; its groups nest only so deep.
void insert(MARKUP_PARSER& p, const char* text, int depth) {
  if (text) scan(p, text, depth + 1);
}

const MESSAGE_ARG* argument_of(const char* token) {
  if (token[0] != 'v' || !std::isdigit(static_cast<unsigned char>(token[1]))) return nullptr;
  return &g_message_log.args[token[1] - '0'];
}

// An integer argument: a v argument's integer (a text counts as 0), else the decimal number.
int32_t integer_of(const char* token) {
  if (token[0] == 'v') {
    const MESSAGE_ARG* arg = argument_of(token);
    return arg && !arg->is_text ? arg->value : 0;
  }
  return std::atoi(token);
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void insert_player(MARKUP_PARSER& p, int32_t player, const char* format, int depth) {
  const PLAYER_RECORD& record = g_players[clamp(player, 0, PLAYER_RECORDS - 1)];
  const uint16_t* saved = p.colours;
  set_colours(p, markup_colour(USER_PALETTE_PLAYER_FIRST + clamp(player, 0, PLAYER_RECORDS - 1)));
  // The name is copied within its field first, so the compiler sees how long it can be.
  char name[PLAYER_NAME_SIZE];
  const size_t length = strnlen(record.name, PLAYER_NAME_SIZE - 1);
  std::memcpy(name, record.name, length);
  name[length] = 0;
  char text[PLAYER_NAME_SIZE + 16];
  if (format[0] == '(')
    std::snprintf(text, sizeof text, format, int(record.side) + 1, name);
  else
    std::snprintf(text, sizeof text, format, name);
  insert(p, text, depth);
  set_colours(p, saved);
}

void insert_number(MARKUP_PARSER& p, const char* format, int value, int second, int depth) {
  char text[32];
  std::snprintf(text, sizeof text, format, value, second);
  insert(p, text, depth);
}

void play_scheme(const char* name) {
  SOUND_SCHEME* scheme = nullptr;
  // Quiet and without loading: a name from a peer must open no box on the receivers.
  if (sound_find_scheme(name, &scheme, 0, 1) && scheme) sound_play(scheme, 1.0f, 0);
}

void insert_key(MARKUP_PARSER& p, const char* action, int depth) {
  for (int i = 0; i < KEY_BINDING_COUNT; ++i) {
    if (std::strcmp(g_key_action_names[i], action) != 0) continue;
    char label[KEY_LABEL_SIZE];
    std::memcpy(label, g_key_bindings[i].label, sizeof label);
    label[KEY_LABEL_SIZE - 1] = 0;
    insert(p, label, depth);
    return;
  }
}

// A keyword of a group, whether it takes the next token as its argument, and its effect.
struct KEYWORD {
  const char* word;
  bool takes_argument;
  void (*run)(MARKUP_PARSER& p, const char* arg, int depth);
};

const KEYWORD KEYWORDS[] = {
    {"clr", true,
     [](MARKUP_PARSER& p, const char* arg, int) {
       set_colours(p, markup_colour(clamp(integer_of(arg), COLOUR_MIN, COLOUR_MAX)));
     }},
    {"pclr", true,
     [](MARKUP_PARSER& p, const char* arg, int) {
       const int64_t n = int64_t(integer_of(arg)) + USER_PALETTE_PLAYER_FIRST;
       set_colours(p, markup_colour(int32_t(n < COLOUR_MIN ? COLOUR_MIN : n > COLOUR_MAX ? COLOUR_MAX : n)));
     }},
    {"defclr", false, [](MARKUP_PARSER& p, const char*, int) { set_colours(p, markup_colour(DEFAULT_COLOUR)); }},
    {"deffnt", false, [](MARKUP_PARSER& p, const char*, int) { set_font(p, markup_default_font()); }},
    {"pushclr", false, [](MARKUP_PARSER& p, const char*, int) { push(p, STACK_COLOUR, p.colours); }},
    {"pushfnt", false, [](MARKUP_PARSER& p, const char*, int) { push(p, STACK_FONT, p.font); }},
    {"popclr", false,
     [](MARKUP_PARSER& p, const char*, int) {
       if (const void* v = pop(p, STACK_COLOUR)) set_colours(p, static_cast<const uint16_t*>(v));
     }},
    {"popfnt", false,
     [](MARKUP_PARSER& p, const char*, int) {
       if (const void* v = pop(p, STACK_FONT)) set_font(p, static_cast<const FONT*>(v));
     }},
    {"plrname", true,
     [](MARKUP_PARSER& p, const char* arg, int depth) {
       const int32_t player = integer_of(arg);
       insert(p, player >= 0 && player < PLAYER_COUNT ? g_players[player].name : "err", depth);
     }},
    {"\x01", true,
     [](MARKUP_PARSER& p, const char* arg, int depth) {
       // Only a text argument is inserted: an integer is never read as an address.
       const MESSAGE_ARG* a = argument_of(arg);
       if (a && a->is_text && a->text) insert(p, a->text, depth);
     }},
    {"int", true, [](MARKUP_PARSER& p, const char* arg, int depth) { insert_number(p, "%i", integer_of(arg), 0, depth); }},
    {"plrcname", true, [](MARKUP_PARSER& p, const char* arg, int depth) { insert_player(p, integer_of(arg), "%s", depth); }},
    {"plrcname:", true,
     [](MARKUP_PARSER& p, const char* arg, int depth) { insert_player(p, integer_of(arg), "%s:", depth); }},
    {"tplrcname", true,
     [](MARKUP_PARSER& p, const char* arg, int depth) { insert_player(p, integer_of(arg), "(%i) %s", depth); }},
    {"tplrcname:", true,
     [](MARKUP_PARSER& p, const char* arg, int depth) { insert_player(p, integer_of(arg), "(%i) %s:", depth); }},
    {"ticktime", true,
     [](MARKUP_PARSER& p, const char* arg, int depth) {
       const int32_t n = integer_of(arg);
       const int32_t seconds = n < 0 ? 0 : n / TICKS_PER_SECOND;
       insert_number(p, "%i:%02i", int(seconds / 60), int(seconds % 60), depth);
     }},
    {"snd", true, [](MARKUP_PARSER&, const char* arg, int) { play_scheme(arg); }},
};

void command(MARKUP_PARSER& p, const char* group, int depth) {
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, group);
  for (int i = 0; i < tokens.count && !p.spent; ++i) {
    const char* word = tokens.lower_text[i];
    const char* arg = i + 1 < TOKEN_MAX_COUNT ? tokens.lower_text[i + 1] : "";
    if (!std::strncmp(word, "key_", 4)) {
      insert_key(p, word + 4, depth);
      continue;
    }
    for (const KEYWORD& k : KEYWORDS) {
      if (std::strcmp(word, k.word) != 0) continue;
      if (k.takes_argument) ++i;
      k.run(p, arg, depth);
      break;
    }
  }
}

// Every character but '~' is collected; a '~' opens a group up to the next '~'.
void scan(MARKUP_PARSER& p, const char* text, int depth) {
  for (const char* c = text; *c && take_character(p);) {
    if (*c != '~') {
      append(p, *c++);
      continue;
    }
    const char* start = ++c;
    while (*c && *c != '~' && take_character(p)) ++c;
    if (p.spent) return;   // a group cut by the budget is not run
    if (depth <= INSERT_DEPTH) {
      char group[CHUNK_MAX + 1];
      const size_t n = size_t(c - start) < size_t(CHUNK_MAX) ? size_t(c - start) : size_t(CHUNK_MAX);
      std::memcpy(group, start, n);
      group[n] = 0;
      command(p, group, depth);
    }
    if (*c) ++c;
  }
}

}  // namespace

void markup_set_step_observer(MARKUP_STEP_OBSERVER observer) { g_step_observer = observer; }

void message_line_free_chunks(MESSAGE_LINE* line) {
  for (MSG_CHUNK* c = const_cast<MSG_CHUNK*>(line->chunks()); c;) {
    MSG_CHUNK* next = c->next;
    mem_free(c->text);
    mem_free(c);
    c = next;
  }
  line->picture = nullptr;
}

const FONT* markup_default_font() { return interface_font(INTR_MESSAGE_FONT); }

// Colour n is the table from entry n - 1, so a glyph's index 1 shows entry n.
const uint16_t* markup_colour(int32_t n) { return g_user_palette + (clamp(n, COLOUR_MIN, COLOUR_MAX) - 1); }

int message_line_build(MESSAGE_LINE* line, const char* text, int32_t x, int32_t y) {
  auto* p = static_cast<MARKUP_PARSER*>(mem_alloc(sizeof(MARKUP_PARSER), "markup"));
  if (!p) return 0;
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->line = line;
  p->font = markup_default_font();
  p->colours = markup_colour(DEFAULT_COLOUR);
  line->picture = nullptr;
  scan(*p, text ? text : "", 0);
  flush(*p);
  const bool failed = p->failed;
  mem_free(p);
  if (failed || !line->picture) {
    message_line_free_chunks(line);
    return 0;
  }
  line->x = x;
  line->y = y;
  line->palette = nullptr;
  line->fade_level = 127;
  line->created = net_clock();
  int32_t box[4] = {0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000001u), int32_t(0x80000001u)};
  int pen = x;
  for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) {
    if (!c->font) continue;
    int32_t part[4];
    font_text_box(pen, y, c->text, c->font, part, 0, TEXT_SPACING);
    if (part[0] <= part[2]) {
      box[0] = std::min(box[0], part[0]);
      box[1] = std::min(box[1], part[1]);
      box[2] = std::max(box[2], part[2]);
      box[3] = std::max(box[3], part[3]);
    }
    pen = font_draw_text_with(pen, y, c->text, c->font, 0, nullptr, 0, 0, TEXT_SPACING);
  }
  if (box[0] > box[2]) rect_set(box, x, y, x, y);
  rect_align_cells(box, box[0], box[1], box[2], box[3]);
  line->left = box[0];
  line->top = box[1];
  line->right = box[2];
  line->bottom = box[3];
  if (++g_message_log.line_z < MESSAGE_LINE_Z_FIRST || g_message_log.line_z > MESSAGE_LINE_Z_LAST)
    g_message_log.line_z = MESSAGE_LINE_Z_FIRST;
  overlay_show(line, g_message_log.line_z);
  return 1;
}

