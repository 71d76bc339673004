#pragma once

// The owner of every interface file loaded for the interface dump: it answers every
// command and drops it, so controls aimed at a file's real owner find a harmless target,
// and it is of no outlet's class, so no outlet is connected.

#include <Platform/UI/Events/Responder.h>

class BeHappy : public platform::Responder {
public:
    void beHappy() {}
    bool respondsToAction(const QString&) const override { return true; }
    bool tryToPerform(const QString&, QObject*) override
    {
        beHappy();
        return true;
    }
};
