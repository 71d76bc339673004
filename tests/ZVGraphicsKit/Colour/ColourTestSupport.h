#pragma once

// Helpers of the colour tests: pixels of a bitmap by y-up coordinates, and a keyed
// coder that keeps an object graph in memory.

#include <gtest/gtest.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/RGBAColor.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The PDF of one page of 100 x 100 points with the drawing, made uncompressed by qpdf
// for inspection.
QByteArray pdfOfDrawing(const std::function<void()>& draw);

// An object graph written to records in memory and read back, through the keyed coder
// interface. Objects reached twice are written once; conditional objects are kept only
// when written in full somewhere in the graph.
class MemoryArchive {
public:
    struct Record {
        QString className;
        std::map<QString, platform::Value> values;
    };

    static std::vector<Record> archive(const std::shared_ptr<platform::Object>& root);
    static std::shared_ptr<platform::Object> unarchive(const std::vector<Record>& records);
};
