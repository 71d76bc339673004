#pragma once

// A read-out: a short text next to the pointer while the user drags (the position of a
// moved selection, a size, an angle, a guide's offset). It has a location in its
// operator's coordinates and leaves measuring and drawing the text to the operator's
// platform interface; without one it has no extent and draws nothing. Each subclass
// answers its text anew at every call. Lengths go through an HVUnitsFormatter.
//
// Made as every decoration is (make_shared, initWithOperator, the "operator" link
// registered with ZVReferrerCenter) by whatever begins the gesture; the end of the
// gesture removes it.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDecoration.h>

#include <ZVDodudKit/Model/Formats/HVUnitsFormatter.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class HVOperatorTextDecoration : public HVOperatorDecoration {
public:
    HVOperatorTextDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // None here.
    virtual QString text() const { return QString(); }
    // The interface's display rect of the text at the location (page coordinates).
    platform::Rect textRect() const;
    platform::Rect extent() const override { return textRect(); }
    // The interface draws the text at the location.
    void draw() override;

    // The formatter for lengths; null until a subclass makes one.
    std::shared_ptr<HVUnitsFormatter> formatter() const { return _formatter.load(); }
    void setFormatter(const std::shared_ptr<HVUnitsFormatter>& formatter) { _formatter.store(formatter); }

protected:
    // The string table's text for the key (the key itself when the table has none).
    static QString localized(const QString& key);
    // The format with each "%@" replaced by the next argument, in order.
    static QString fill(const QString& format, const QStringList& arguments);
    // A length, rounded to single precision as the read-outs show it, in the formatter.
    static QString length(const HVUnitsFormatter& formatter, double points);
    // The formatter, made (and kept) at the first read-out that shows lengths.
    std::shared_ptr<HVUnitsFormatter> lengthFormatter() const;

private:
    std::atomic<std::shared_ptr<HVUnitsFormatter>> _formatter;
};
