// The loader's entry points: the file read whole, parsed as it is unpacked, or read in pieces,
// or a text already in memory, each through the statement loop (load/statement_loop.h).
#include "kelvra/sql_dump_loader.h"

#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "load/dump_file.h"
#include "load/dump_pieces.h"
#include "load/load_variants.h"
#include "load/statement_loop.h"
#include "load/unpack/compression.h"
#include "load/unpack/unpacking_text.h"

namespace kelvra {
namespace {

// What the text of a load says of the file: read or not, changed while read, damaged.
void NoteTextFacts(const DumpText& text, LoadSummary& summary) {
    if (summary.FileRead && !text.WasRead()) {
        summary.FileRead = false;
        summary.ReadError = text.Error();
    }
    summary.FileChanged = text.ChangedWhileRead();
    if (const std::optional<std::uint64_t> damagedAfter = text.DamagedAfter()) {
        summary.CompressedDataDamaged = true;
        summary.BytesBeforeDamage = *damagedAfter;
    }
}

// Loads `text`. A non-empty `readError` marks a file that could not be read, whatever the text.
LoadSummary LoadText(const TelemetryProfile& profile, RecordStore& store,
                     std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                     LoadListener& listener, const detail::LoadOptions& options,
                     std::string_view readError = {}) {
    LoadSummary summary;
    summary.FileRead = readError.empty();
    summary.ReadError = readError;
    NoteTextFacts(*text, summary);
    summary.Text = std::move(text);
    detail::StatementLoop(profile, store, dayFilter, listener, options)
        .Run(summary.Text->View(), summary);
    listener.OnLoadFinished(summary);
    return summary;
}

// Hands a load's rows on to `listener`, noting where the text of the last one ends: a load
// that stops early keeps the text up to there.
class RowEndWatch final : public LoadListener {
  public:
    explicit RowEndWatch(LoadListener& listener) : listener_(listener) {}

    void OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                   std::string_view dayText) override {
        end_ = rowText.data() + rowText.size();
        listener_.OnRowRead(rowNumber, rowText, dayText);
    }
    void OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) override {
        listener_.OnRowFate(rowNumber, fate, slot);
    }

    // The bytes from `text` on that the rows handed on point into.
    std::size_t BytesUsedOf(const char* text) const {
        return end_ == nullptr ? 0 : static_cast<std::size_t>(end_ - text);
    }

  private:
    LoadListener& listener_;
    const char* end_ = nullptr;
};

// Loads the compressed `file`, parsing its text as it is unpacked.
LoadSummary LoadUnpacking(const TelemetryProfile& profile, RecordStore& store,
                          const detail::DumpFile& file, detail::Compression compression,
                          std::string_view dayFilter, LoadListener& listener,
                          const detail::UnpackSettings& settings) {
    std::optional<detail::UnpackingText> unpacking;
    try {
        unpacking.emplace(file, compression,
                          settings.MostTextBytes
                              ? detail::TextMemoryLimit::Fixed(*settings.MostTextBytes)
                              : detail::TextMemoryLimit::OfMachine(),
                          settings.StepBytes);
    } catch (const std::bad_alloc&) {
        return LoadText(profile, store, DumpText::FromString({}), dayFilter, listener, {},
                        kTooLargeForMemory);
    }
    LoadSummary summary;
    summary.FileRead = true;
    RowEndWatch watch(listener);
    detail::StatementLoop(profile, store, dayFilter, watch, {}).RunUnpacking(*unpacking, summary);
    // A load that stopped early (memory ran out, the file could not be read on) keeps the text
    // its rows point into, and gives the rest of the memory back.
    const std::size_t kept =
        summary.FileRead ? unpacking->HandedOut() : watch.BytesUsedOf(unpacking->Data());
    summary.Text = DumpText::FromUnpacked(file, *unpacking, kept);
    NoteTextFacts(*summary.Text, summary);
    listener.OnLoadFinished(summary);
    return summary;
}

}  // namespace

LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter,
                        LoadListener& listener) {
    return detail::LoadSqlDumpWith(profile, store, path, dayFilter, listener, {});
}

LoadSummary detail::LoadSqlDumpWith(const TelemetryProfile& profile, RecordStore& store,
                                    const std::string& path, std::string_view dayFilter,
                                    LoadListener& listener, const UnpackSettings& unpack) {
    listener.OnLoadStarted();
    const DumpFile file(path);
    Compression compression = Compression::None;
    if (file.IsOpen()) {
        try {
            compression = CompressionOfFile(file);
        } catch (const std::system_error&) {
            // Reading the file whole meets the same error and says it.
        }
    }
    if (compression != Compression::None) {
        return LoadUnpacking(profile, store, file, compression, dayFilter, listener, unpack);
    }
    std::shared_ptr<const DumpText> text;
    try {
        text = DumpText::ReadOpenFile(file, unpack.MostTextBytes);
    } catch (const std::bad_alloc&) {
        // The file's text is gone with the failed allocation: load an empty one instead.
        return LoadText(profile, store, DumpText::FromString({}), dayFilter, listener, {},
                        kTooLargeForMemory);
    }
    return LoadText(profile, store, std::move(text), dayFilter, listener, {});
}

LoadSummary LoadSqlDumpText(const TelemetryProfile& profile, RecordStore& store,
                            std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                            LoadListener& listener) {
    return detail::LoadSqlDumpTextWith(profile, store, std::move(text), dayFilter, listener, {});
}

LoadSummary detail::LoadSqlDumpTextWith(const TelemetryProfile& profile, RecordStore& store,
                                        std::shared_ptr<const DumpText> text,
                                        std::string_view dayFilter, LoadListener& listener,
                                        const LoadOptions& options) {
    listener.OnLoadStarted();
    return LoadText(profile, store, std::move(text), dayFilter, listener, options);
}

LoadSummary detail::LoadSqlDumpInPieces(const TelemetryProfile& profile, RecordStore& store,
                                        const std::string& path, std::string_view dayFilter,
                                        PieceListener& listener, const LoadOptions& options,
                                        std::size_t pieceBytes) {
    listener.OnLoadStarted();
    LoadSummary summary;
    DumpPieceReader reader(path, pieceBytes);
    if (!reader.IsOpen()) {
        summary.ReadError = reader.Error();
        store.SetRecordCount(0);
    } else {
        summary.FileRead = true;
        StatementLoop(profile, store, dayFilter, listener, options)
            .RunPieces(reader, listener, summary);
        // Both are known once every piece is read.
        summary.FileChanged = summary.FileRead && reader.ChangedSinceOpened();
        const std::optional<std::uint64_t> damagedAfter =
            summary.FileRead ? reader.DamagedAfter() : std::nullopt;
        if (damagedAfter) {
            summary.CompressedDataDamaged = true;
            summary.BytesBeforeDamage = *damagedAfter;
        }
    }
    listener.OnLoadFinished(summary);
    return summary;
}

}  // namespace kelvra
