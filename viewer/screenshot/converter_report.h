// What the status line says of the converter's work once it has ended.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

#include "platform/program_run.h"

namespace kelvra {

// Why the converter made no PNG, for "<bmp> saved; the PNG was not made: <reason>": "exit
// status N", "no answer in S s" (S the seconds of `limit`), "it crashed", or "it made no new
// PNG" when it exited with 0 but `madeNewPng` is false; then the first line it printed, in
// parentheses, when there is one (FirstOutputLine). The empty text when it exited with 0 and
// made the PNG.
QString ConverterFailure(const ProgramRun::Outcome& outcome, bool madeNewPng,
                         std::chrono::milliseconds limit);

// The first line of `output` that holds printable characters, with only those kept (a
// converter may print anything, also bytes that would garble the status line), blanks
// squeezed, cut to kOutputLineLength characters with "…"; empty when there is none.
QString FirstOutputLine(const QByteArray& output);

inline constexpr qsizetype kOutputLineLength = 80;

}  // namespace kelvra
