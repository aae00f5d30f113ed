#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvane {

// Runs a program to its end and returns its standard output, feeding it
// `input` when that is not null. The event loop keeps turning meanwhile, so
// this process goes on answering the X server (it may own the clipboard the
// program reads).
QByteArray runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {});

}  // namespace quorvane
