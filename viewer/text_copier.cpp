#include "text_copier.h"

#include <QMetaObject>
#include <algorithm>
#include <new>

namespace kelvra {

TextCopier::TextCopier(QObject* parent) : QObject(parent) {}

TextCopier::~TextCopier() {
    workers_.clear();  // joins every worker before the object goes
}

void TextCopier::Copy(std::shared_ptr<const DumpText> text) {
    if (text == nullptr || !text->IsMapped()) return;
    const int id = nextId_++;
    workers_.push_back({id, std::jthread([this, id, text = std::move(text)] {
                            std::shared_ptr<const DumpText> copy;
                            try {
                                copy = DumpText::CopyOf(*text);
                            } catch (const std::bad_alloc&) {
                                // No room for a copy: the mapping stays.
                            }
                            QMetaObject::invokeMethod(
                                this, [this, id, text, copy] { Finish(id, text, copy); },
                                Qt::QueuedConnection);
                        })});
}

void TextCopier::Finish(int id, const std::shared_ptr<const DumpText>& original,
                        const std::shared_ptr<const DumpText>& copy) {
    // The worker has nothing left to do but return.
    std::erase_if(workers_, [id](const Worker& worker) { return worker.Id == id; });
    if (copy != nullptr) emit Copied(original, copy);
}

}  // namespace kelvra
