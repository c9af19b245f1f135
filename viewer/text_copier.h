// Copies mapped dump texts into memory of their own on a thread of its own. A mapped text reads
// the file itself: once a new dump is written over the file (shortened first, then written
// again), reading the old text past the file's new end kills the program (SIGBUS). Whoever
// keeps a text for long swaps the mapping for the copy once it is made; the load itself keeps
// the speed of the mapping.
#pragma once

#include <QObject>
#include <memory>
#include <thread>
#include <vector>

#include "kelvra/dump_text.h"

namespace kelvra {

class TextCopier : public QObject {
    Q_OBJECT
  public:
    explicit TextCopier(QObject* parent = nullptr);
    // Waits for the copies under way.
    ~TextCopier() override;

    // Starts copying `text` when it is mapped (a text already in memory needs no copy).
    // Copied() follows on this object's thread once the copy is made.
    void Copy(std::shared_ptr<const DumpText> text);

  signals:
    // `copy` holds the bytes of `original`, in memory of its own.
    void Copied(std::shared_ptr<const DumpText> original, std::shared_ptr<const DumpText> copy);

  private:
    struct Worker {
        int Id;
        std::jthread Thread;
    };
    // On this object's thread, once worker `id` is done: joins it, then tells of its copy.
    void Finish(int id, const std::shared_ptr<const DumpText>& original,
                const std::shared_ptr<const DumpText>& copy);

    std::vector<Worker> workers_;
    int nextId_ = 0;
};

}  // namespace kelvra
