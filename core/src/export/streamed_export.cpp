#include "kelvra/streamed_export.h"

#include <new>
#include <optional>
#include <vector>

#include "export/csv_writer.h"
#include "export/row_text_values.h"
#include "export/stored_row_listener.h"
#include "load/load_variants.h"
#include "store/record_window.h"

namespace kelvra {
namespace {

// The records the store holds at once: few enough to stay near the processor, enough that the
// load seldom waits for the lines.
constexpr int kWindowSlots = 4096;

// Takes each stored record to the CSV at once, with the piece of text its row text points
// into; keeps the report's record aside and the numbers of the first malformed rows.
class ExportListener : public detail::StoredRowListener {
  public:
    ExportListener(const TelemetryProfile& profile, const RecordStore& store,
                   detail::CsvWriter& csv, const StreamedExportRequest& request,
                   StreamedExport& result)
        : profile_(profile),
          store_(store),
          csv_(csv),
          reportRecord_(request.ReportRecord),
          result_(result) {
        if (request.LimitsToCheck != nullptr && !request.LimitsToCheck->Empty()) {
            excursions_.emplace(*request.LimitsToCheck);
            values_.resize(static_cast<std::size_t>(store.RecordWidth()));
        }
    }

    // The excursions of the records stored, once the load is done.
    std::vector<Excursion> Excursions() {
        return excursions_ ? excursions_->Finish() : std::vector<Excursion>{};
    }

    void OnTextPiece(const std::shared_ptr<const DumpText>& piece) override {
        csv_.HoldText(piece);
    }

    void OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) override {
        StoredRowListener::OnRowFate(rowNumber, fate, slot);
        if (fate == RowFate::Malformed &&
            result_.FirstMalformedRows.size() < kMalformedRowsListed) {
            result_.FirstMalformedRows.push_back(rowNumber);
        }
    }

  protected:
    void OnRowStored(int slot, std::string_view rowText) override {
        if (slot == reportRecord_) {
            // The store writes other records over it later.
            result_.ReportValues.resize(static_cast<std::size_t>(store_.RecordWidth()));
            detail::ReadStoredValues(profile_, store_, slot, rowText, result_.ReportValues);
            result_.ReportTimestamp = store_.Timestamp(slot);
        }
        if (excursions_) {
            // The store may not hold the values: they are read from the row's text.
            detail::ReadStoredValues(profile_, store_, slot, rowText, values_);
            excursions_->Add(slot, values_, store_.Timestamp(slot));
        }
        csv_.Add(slot, rowText);
    }

  private:
    const TelemetryProfile& profile_;
    const RecordStore& store_;
    detail::CsvWriter& csv_;
    std::optional<int> reportRecord_;
    StreamedExport& result_;
    std::optional<ExcursionTracker> excursions_;
    std::vector<double> values_;
};

}  // namespace

StreamedExport ExportCsvWhileLoading(const TelemetryProfile& profile,
                                     const StreamedExportRequest& request) {
    StreamedExport result;
    try {
        const int capacity = request.Capacity > 0 ? request.Capacity : profile.Capacity;
        detail::RecordWindow window(profile, kWindowSlots, capacity);
        // The CSV replaces the file at the output path only once the load and the export have
        // both come to their end, and only for a load worth writing.
        detail::CsvWriter csv(profile, window, request.OutputPath, request.DecimalSeparator, true);
        ExportListener listener(profile, window, csv, request, result);
        result.Load =
            detail::LoadSqlDumpInPieces(profile, window, request.InputPath, request.DayFilter,
                                        listener, {.ValuesReadFromRowTexts = true});
        const LoadSummary& load = result.Load;
        if (load.FileRead && !load.FileChanged && load.Statements > 0) {
            result.CsvStatus = csv.Finish();
            result.Excursions = listener.Excursions();
        }
    } catch (const std::bad_alloc&) {
        result.Load.FileRead = false;
        result.Load.ReadError = kTooLargeForMemory;
        result.CsvStatus.clear();
    }
    return result;
}

}  // namespace kelvra
