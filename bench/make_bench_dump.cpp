// Writes the benchmarks' HighFreq dump (the same bytes on every run) to a file, for
// measurements of whole processes (scripts/bench-export.sh): on one line, or in statements of
// about STATEMENT_BYTES each.
//
// Usage: kelvra_make_bench_dump FILE [ROWS [STATEMENT_BYTES [complete-insert]]]
// (default 100000 rows, about 57 MB, on one line; complete-insert: every statement names its
// columns, as mariadb-dump --complete-insert writes them)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "highfreq_dump_generator.h"

int main(int argc, char** argv) {
    const long long rows = argc > 2 ? std::atoll(argv[2]) : 100000;
    const long long statementBytes = argc > 3 ? std::atoll(argv[3]) : 0;
    const bool completeInsert = argc > 4 && std::string_view(argv[4]) == "complete-insert";
    if (argc < 2 || rows < 1 || statementBytes < 0 || (argc > 4 && !completeInsert)) {
        std::fprintf(stderr, "usage: %s FILE [ROWS [STATEMENT_BYTES [complete-insert]]]\n",
                     argv[0]);
        return 2;
    }
    const std::string head = completeInsert ? kelvra::bench::CompleteInsertHead()
                                            : std::string(kelvra::bench::kDefaultHead);
    return kelvra::bench::WriteHighFreqDump(argv[1], rows, static_cast<std::size_t>(statementBytes),
                                            head)
               ? 0
               : 1;
}
