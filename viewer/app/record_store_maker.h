// Making the record store at start. At full capacity it is the viewer's largest piece of memory
// (about 96 MB for HighFreq), which a limit on the process's address space may refuse.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "kelvra/record_store.h"

class QWidget;

namespace kelvra {

class ViewerPlatform;

using RecordStoreMaker = std::function<std::unique_ptr<RecordStore>(const TelemetryProfile&)>;

// The store of `profile` at its full capacity.
std::unique_ptr<RecordStore> MakeFullRecordStore(const TelemetryProfile& profile);

// "not enough memory for the record store: 96.0 MB": what the store of `profile` needs, in
// millions of bytes with one decimal.
QString StoreMemoryMessage(const TelemetryProfile& profile);

// Makes the store of `profile` with `make`. When its memory can't be had (std::bad_alloc),
// says so in a message box over `parent` (may be null), with the application's title and a
// critical icon, and returns null: the program can end cleanly instead of aborting.
std::unique_ptr<RecordStore> MakeRecordStore(const TelemetryProfile& profile,
                                             ViewerPlatform& platform, QWidget* parent,
                                             const RecordStoreMaker& make = MakeFullRecordStore);

}  // namespace kelvra
