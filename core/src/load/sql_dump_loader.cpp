// The loader's entry points: the file read whole or in pieces, or a text already in memory, each
// through the statement loop (load/statement_loop.h).
#include "kelvra/sql_dump_loader.h"

#include <memory>
#include <new>

#include "load/dump_pieces.h"
#include "load/load_variants.h"
#include "load/statement_loop.h"

namespace kelvra {
namespace {

// Loads `text`. A non-empty `readError` marks a file that could not be read, whatever the text.
LoadSummary LoadText(const TelemetryProfile& profile, RecordStore& store,
                     std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                     LoadListener& listener, const detail::LoadOptions& options,
                     std::string_view readError = {}) {
    LoadSummary summary;
    summary.FileRead = text->WasRead() && readError.empty();
    summary.ReadError = readError.empty() ? text->Error() : std::string(readError);
    summary.FileChanged = text->ChangedWhileRead();
    if (const std::optional<std::uint64_t> damagedAfter = text->DamagedAfter()) {
        summary.CompressedDataDamaged = true;
        summary.BytesBeforeDamage = *damagedAfter;
    }
    summary.Text = std::move(text);
    detail::StatementLoop(profile, store, dayFilter, listener, options)
        .Run(summary.Text->View(), summary);
    listener.OnLoadFinished(summary);
    return summary;
}

}  // namespace

LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter,
                        LoadListener& listener) {
    listener.OnLoadStarted();
    std::shared_ptr<const DumpText> text;
    try {
        text = DumpText::ReadFile(path);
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
