// The global constants of misc\misc (AI waits, reinforcement wait, scores, ranks,
// soldier colour tints), and the mission briefing file.
#pragma once
#include <cstdint>

// A wait of the unit AI in ticks: minimum + spread x r / 32768 with r a 15-bit value of
// the synchronised generator.
struct AI_WAIT {
  int32_t minimum;
  int32_t spread;
};

// The tint of one soldier colour table; -1, -1, -1 for none.
struct SOLDIER_TINT {
  int32_t r, g, b;
};

constexpr int RANKS = 10;
constexpr int SOLDIER_TINTS = 16;

// The values of misc\misc and the fixed values that no key sets.
struct MISC_DESC {
  int32_t reinforcement_flagbusy_wait;
  AI_WAIT ai_soldwaitstartattack;
  AI_WAIT ai_soldwaitgoin;
  AI_WAIT ai_soldwaitagoin;
  AI_WAIT ai_soldwaitnzgoin;
  AI_WAIT ai_soldwaitrndmove;
  AI_WAIT ai_soldwaittozonemove;
  AI_WAIT ai_tankwaitstartattack;
  AI_WAIT ai_tankwaitrndmove;
  AI_WAIT ai_tankwaittozonemove;
  AI_WAIT ai_katyawaitfire;
  AI_WAIT ai_katyawaitrndmove;
  AI_WAIT ai_katyawaittozonemove;
  int32_t ai_katyaminfireunits;     // least number of target units for a rocket salvo
  int32_t ai_domwaitunload;         // a computer player's building's wait before unloading
  int32_t winscore;                 // added to a side that wins
  int32_t loosescore;               // added to a side that loses
  int32_t starscore[RANKS];         // score threshold of ranks 1 to 10
  SOLDIER_TINT soldclr[SOLDIER_TINTS];
  // Fixed values read by the unit AI.
  AI_WAIT van_waits[3];
  int32_t van_value;
  AI_WAIT truck_waits[3];
  AI_WAIT gun_wait;
  int32_t gun_value;
};
extern MISC_DESC g_misc_desc;

// Sets every default, then reads misc\misc through a description reader. A missing file
// is reported (ZRFILE) and answers 0; an unknown key or a refused line is reported under
// ZR_DESC_MISC and passed over. A line refused: values missing, a starscore rank outside
// 1 .. 10, a soldclr camouflage that is neither a nation nor a number 3 .. 15.
int load_misc_desc();
// The rank of a score: the highest n from 1 to 10 whose starscore threshold the score
// reaches, 0 below the threshold of rank 1.
int rank_for_score(int32_t score);
// Reads XCHNG\TOGAME\mis_desc (quietly; a missing file is no error) and drops its lines.
// Always 1.
int read_mission_desc();
