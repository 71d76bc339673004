#pragma once

class Exporter;

// What the exporter picker tells the document: it has closed, whether an export was
// started or the picker was cancelled (the exporter is always null as the picker sends it).
class ExporterDelegate {
public:
    virtual ~ExporterDelegate() = default;
    virtual void exportDidEnd(Exporter* exporter) = 0;
};
