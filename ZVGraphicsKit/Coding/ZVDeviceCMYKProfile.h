#pragma once

// The ICC profile data of the device CMYK colour space, which the colour-profile side
// files of documents hold for CMYK colours. Device CMYK converts by the plain device
// formulas (red = (1 - cyan)(1 - black) ...); the profile describes exactly that
// conversion (to sRGB, through the Lab connection space), so other readers of a side
// file see the colours this program shows. The bytes are the same in every run and on
// every machine, so a reader recognises its own device space by comparing them.

#include <QByteArray>

// Empty only when lcms2 could not build the profile.
const QByteArray& ZVDeviceCMYKProfileData();
