// A limits file that bounds every field of a table by the values a store holds: each field's
// yellow range leaves out the share `outside` of its values (half below, half above) and its
// red range half as many, as a pass with a few excursions in every field might. For the
// benchmarks of a window with limits on every field.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra::bench {

// The text of a limits file with a line for each field of `profile` but its date, from the
// values of records 1 .. `count` of `store`; `outside` between 0 and 1.
inline std::string LimitsForEveryField(const TelemetryProfile& profile, const RecordStore& store,
                                       int count, double outside) {
    std::string text = "[" + std::string(profile.TableName) + "]\n";
    std::vector<double> values;
    char line[512];
    for (int field = 0; field < profile.FieldCount; ++field) {
        if (field == profile.DateColumn || count <= 0) continue;
        values.clear();
        for (int slot = 1; slot <= count; ++slot) values.push_back(store.Value(slot, field));
        std::sort(values.begin(), values.end());
        // The value below which the share `share` of the values lie.
        const auto quantile = [&values](double share) {
            const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size()));
            return values[std::min(at, values.size() - 1)];
        };
        const double redLow = quantile(outside / 4);
        const double yellowLow = std::max(quantile(outside / 2), redLow);
        const double redHigh = quantile(1 - outside / 4);
        const double yellowHigh = std::min(quantile(1 - outside / 2), redHigh);
        std::snprintf(line, sizeof line, "%.*s = %.17g, %.17g, %.17g, %.17g\n",
                      static_cast<int>(profile.FieldNames[field].size()),
                      profile.FieldNames[field].data(), redLow, yellowLow, yellowHigh, redHigh);
        text += line;
    }
    return text;
}

}  // namespace kelvra::bench
