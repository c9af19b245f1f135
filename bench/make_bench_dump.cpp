// Writes the benchmarks' one-line HighFreq dump (the same bytes on every run) to a file, for
// measurements of whole processes (scripts/bench-export.sh).
//
// Usage: kelvra_make_bench_dump FILE [ROWS]   (default 100000 rows, about 57 MB)

#include <cstdio>
#include <cstdlib>

#include "highfreq_dump_generator.h"

int main(int argc, char** argv) {
    const long long rows = argc > 2 ? std::atoll(argv[2]) : 100000;
    if (argc < 2 || rows < 1) {
        std::fprintf(stderr, "usage: %s FILE [ROWS]\n", argv[0]);
        return 2;
    }
    return kelvra::bench::WriteHighFreqDump(argv[1], rows) ? 0 : 1;
}
