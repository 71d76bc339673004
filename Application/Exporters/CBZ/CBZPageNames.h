#pragma once

// The names of the pictures in a comic-book archive.

#include <QString>

namespace ToonfoldExporters {

// "Page-<n>.<extension>" with the one-based page number padded with zeros to the number
// of digits of the comic's page count, at least three: readers sort the entries by name,
// so every name of one comic must have the same width.
QString cbzPageEntryName(int pageNumber, int pageCount, const QString& extension);

}  // namespace ToonfoldExporters
