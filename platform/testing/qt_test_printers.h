/*
 * Overloads that GoogleTest picks up for the values of a failed assertion; text is written as
 * UTF-8, and quotes or commas inside a value are not escaped.
 */
#pragma once

// Readable GoogleTest output for Qt values (include in tests only).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

inline void PrintTo(const QStringList& value, std::ostream* os) {
  *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QVariant& value, std::ostream* os) {
  *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
