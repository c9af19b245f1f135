/*
 * Turns a failed allocation of the record store into a message and a null result, which the caller
 * must check before using the store.
 */
#include "app/record_store_maker.h"

#include <new>

#include "open/file_choice.h"
#include "platform/viewer_platform.h"

namespace kelvra {

std::unique_ptr<RecordStore> MakeFullRecordStore(const TelemetryProfile& profile) {
    return std::make_unique<RecordStore>(profile);
}

QString StoreMemoryMessage(const TelemetryProfile& profile) {
    // Counts a million bytes to the MB, so 96,040,000 bytes read "96.0 MB".
    const double megabytes = static_cast<double>(RecordStore::BytesNeeded(profile)) / 1e6;
    return QStringLiteral("not enough memory for the record store: %1 MB")
        .arg(megabytes, 0, 'f', 1);
}

std::unique_ptr<RecordStore> MakeRecordStore(const TelemetryProfile& profile,
                                             ViewerPlatform& platform, QWidget* parent,
                                             const RecordStoreMaker& make) {
    // Only std::bad_alloc is handled; other exceptions from `make` reach the caller.
    try {
        return make(profile);
    } catch (const std::bad_alloc&) {
        platform.ShowMessage(parent, QString::fromUtf8(kApplicationTitle),
                             StoreMemoryMessage(profile), ViewerPlatform::MessageIcon::Critical);
        return nullptr;
    }
}

}  // namespace kelvra
