// Component-runtime start and end (nothing to do here) and random identities.
#include "platform/system/com.h"

#include <sys/random.h>

#include <cerrno>

int plat_com_init() { return 1; }

void plat_com_uninit() {}

int plat_new_identity(uint8_t out[16]) {
  if (!out) return 0;
  size_t done = 0;
  while (done < 16) {
    const ssize_t n = getrandom(out + done, 16 - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += (size_t)n;
  }
  return 1;
}
