// A limits file that bounds every field of a table near the edges of the values a store holds:
// each field's yellow range leaves out the outer 2 % of its span at either end and its red
// range the outer 0.5 %, so that every field has a few excursions of each level, as a busy
// pass might. For the benchmarks of a window with limits on every field.
#pragma once

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra::bench {

// The text of a limits file with a line for each field of `profile` but its date, from the
// values of records 1 .. `count` of `store`.
inline std::string LimitsForEveryField(const TelemetryProfile& profile, const RecordStore& store,
                                       int count) {
    std::string text = "[" + std::string(profile.TableName) + "]\n";
    char line[512];
    for (int field = 0; field < profile.FieldCount; ++field) {
        if (field == profile.DateColumn) continue;
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (int slot = 1; slot <= count; ++slot) {
            low = std::min(low, store.Value(slot, field));
            high = std::max(high, store.Value(slot, field));
        }
        if (count == 0) low = high = 0;
        const double span = std::max(high - low, 1.0);
        std::snprintf(line, sizeof line, "%.*s = %.17g, %.17g, %.17g, %.17g\n",
                      static_cast<int>(profile.FieldNames[field].size()),
                      profile.FieldNames[field].data(), low + 0.005 * span, low + 0.02 * span,
                      high - 0.02 * span, high - 0.005 * span);
        text += line;
    }
    return text;
}

}  // namespace kelvra::bench
