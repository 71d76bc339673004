#pragma once

// A filter parameter of one to four floats (more are kept, and sent as nothing), which
// the render pass turns into a float uniform of as many components. Its text form in
// filter-chain files: the numbers separated by single blanks, between square brackets
// ("[0.5 0.5 1]").

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <memory>
#include <vector>

class ZVGPUVector : public platform::Object {
public:
    ZVGPUVector() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The numbers of the list (anything else counts as 0).
    static std::shared_ptr<ZVGPUVector> vectorWithArray(const platform::ValueList& values);
    static std::shared_ptr<ZVGPUVector> vectorWithString(const QString& text);

    // Brackets are dropped only when the text both opens and closes them; the rest is
    // split at every single blank, each piece read as a float the way the platform's
    // strings do (a leading number, 0 when there is none: two blanks give a 0 between).
    void initWithString(const QString& text);
    void initWithArray(const platform::ValueList& values);

    std::size_t count() const { return m_values.size(); }
    // 0 beyond the last value.
    float valueAtIndex(std::size_t index) const;
    const std::vector<float>& values() const { return m_values; }

    QString description() const override;

protected:
    static std::vector<float> floatsOf(const platform::ValueList& values);
    static std::vector<float> floatsOf(const QString& text);

    std::vector<float> m_values;
};
