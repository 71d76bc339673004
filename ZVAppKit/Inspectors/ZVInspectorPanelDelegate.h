#pragma once

// What the inspector panels ask of the application: the class of documents that
// inspectors may show, as the question whether a document is of it.

namespace platform {
class Responder;
}

class ZVInspectorPanelDelegate {
public:
    virtual ~ZVInspectorPanelDelegate() = default;
    virtual bool isOfDocumentClass(const platform::Responder& document) const = 0;
};
