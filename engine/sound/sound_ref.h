// Sound references: the scheme, volume, repeat interval and flag that a description or
// table names a sound by.
#pragma once
#include <cstdint>

struct SOUND_SCHEME;
struct LINE_TOKENIZER;

// The longest repeat interval: the next-allowed test compares times as signed
// differences, so a longer one would wrap and allow an immediate replay.
constexpr uint32_t SOUND_MAX_INTERVAL_MS = 0x7FFFFFFF;

// Embedded wherever data names a sound; packed as the descriptions lay it out.
#pragma pack(push, 1)
struct SOUND_REF {
  SOUND_SCHEME* scheme;   // none: silence
  float volume;
  uint32_t repeat_ms;     // the scheme's next play waits this long after one starts
  uint8_t flag;           // for the reference's user (for example: heard even unseen)
};
#pragma pack(pop)
static_assert(sizeof(SOUND_REF) == sizeof(void*) + 9, "packed sound reference");

// Clears every field.
void sound_ref_init(SOUND_REF* ref);
// Parses the reference whose scheme name is token i: then optionally a volume, "perm" or
// "load", a repeat interval in seconds and a flag; a token starting with ";" ends the list
// and is consumed. Looks the scheme up by the token's lower-case text (reported when
// unknown). Returns the index of the next unread token, or -1 (reported) when the third
// token is neither "perm" nor "load" or the scheme is unknown. Without a sound device every
// name gives no scheme and succeeds.
int sound_ref_parse(SOUND_REF* ref, int i, const LINE_TOKENIZER* tokens, float default_volume,
                    int default_permanent, uint8_t default_flag);
