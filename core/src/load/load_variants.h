// The loads the core runs for itself, beside the public LoadSqlDump: with the values of the
// rows left to their texts (the streamed export), and reading the file in pieces rather than
// whole. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvra/dump_text.h"
#include "kelvra/load_summary.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"
#include "load/dump_pieces.h"
#include "load/unpack/unpacking_text.h"

namespace kelvra::detail {

struct LoadOptions {
    // The caller reads the values of the stored rows from their row texts (ReadStoredValues in
    // export/row_text_values.h) rather than from the store, as the streamed export does: a row
    // that can be cut out without reading its values (each value a quoted text or a run
    // without blanks, followed at once by "," or ")": about every row a dump tool writes) is
    // then stored with its timestamp only, its values in the store left as they were, which
    // saves reading every number twice. Ignored for a profile with a RowFilter, whose rows
    // need their values.
    bool ValuesReadFromRowTexts = false;
};

// A listener of a load in pieces.
class PieceListener : public LoadListener {
  public:
    // The row texts and day texts of the rows reported from now on point into `piece`, which
    // stays valid as long as it is kept.
    virtual void OnTextPiece(const std::shared_ptr<const DumpText>& piece) = 0;
};

// How LoadSqlDump unpacks a compressed file (tests): a step at a time, and how large its text
// may grow (without it, what the machine can hold).
struct UnpackSettings {
    std::size_t StepBytes = UnpackingText::kStepBytes;
    std::optional<std::uint64_t> MostTextBytes;
};

// LoadSqlDump with settings for a compressed file.
LoadSummary LoadSqlDumpWith(const TelemetryProfile& profile, RecordStore& store,
                            const std::string& path, std::string_view dayFilter,
                            LoadListener& listener, const UnpackSettings& unpack);

// LoadSqlDumpText with options.
LoadSummary LoadSqlDumpTextWith(const TelemetryProfile& profile, RecordStore& store,
                                std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                                LoadListener& listener, const LoadOptions& options);

// LoadSqlDump reading the file `pieceBytes` at a time (DumpPieceReader) rather than whole, so
// that a file of any size loads in bounded memory, as long as the listener lets go of the
// pieces it no longer needs. Loads the same records, reports the same rows and says the same as
// LoadSqlDump; the summary holds no Text.
LoadSummary LoadSqlDumpInPieces(const TelemetryProfile& profile, RecordStore& store,
                                const std::string& path, std::string_view dayFilter,
                                PieceListener& listener, const LoadOptions& options = {},
                                std::size_t pieceBytes = DumpPieceReader::kPieceBytes);

}  // namespace kelvra::detail
