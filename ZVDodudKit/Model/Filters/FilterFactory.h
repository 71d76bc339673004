#pragma once

// The registry of the filter chains shipped with the application: every chain file of
// the asset catalogue's filter collections, loaded once at the first use and kept by name
// for the life of the process, and the one place that applies a chain to a picture.
//
// Chains hold state while they run (their filters' input pictures and parameters), so
// applications are serialised by one recursive lock; GPU work runs on the calling thread.

#include <Platform/Core/Value.h>

#include <QMap>
#include <QString>

#include <memory>

class FilterChain;
class ZVImage;

class FilterFactory {
public:
    FilterFactory() = delete;

    // Builds the registry: for every filter collection and chain file of the catalogue,
    // in order, the chain under its name (a later chain of one name replaces an earlier).
    static void loadFilters();
    // The registry, loaded at the first call (under the lock).
    static QMap<QString, std::shared_ptr<FilterChain>> availableFilters();
    // "None" and names of two or more components as they are; a one-component name (of
    // older documents) inside the last filter collection ("Pen" becomes "Comic/Pen").
    static QString filterNameForName(const QString& name);
    // The picture through the chain of that name with the options; through the empty
    // chain when there is no such chain but there are options; else the picture itself.
    static std::shared_ptr<ZVImage> applyFilterNamed(const QString& name, const std::shared_ptr<ZVImage>& image,
                                                     const platform::ValueMap& options);
    // Whether the chain of that name takes the option (through its "Parameters").
    static bool filterNamedHasParameter(const QString& name, const QString& option);

    // The empty chain, "None" (made at the first call of availableFilters).
    static std::shared_ptr<FilterChain> emptyChain();
};
