#!/usr/bin/env python3
"""Writes the filter chains the application ships, one property list per chain, into
the collection folders beside this script ("Adjustments/Vivid.iFilter", ...).

A chain is its filters in order, each with the parameter values that differ from the
filter's defaults, and "Parameters": which option of the picture sets which parameter
of which filter ("inputParameter", the element's filter strength from 0 to 1, and
"inputDPI", the picture's pixels per inch on the page). Colours and vectors are written
in their text form ("[r g b a]"). Filter names are those of Resources/Filters/*.filter
and of the preset classes ("Pen", "Retro", "Rotoscope").

The last collection (by name) holds the chains that the one-word filter names of older
documents mean ("Pen", "Retro", "Rotoscope"...): keep them there. Run it after changing
a table below."""

import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))


def f(name, **parameters):
    entry = {"CIAttributeFilterName": name}
    entry.update(parameters)
    return entry


STRENGTH = "inputParameter"
DPI = "inputDPI"

# collection -> chain name -> (filters, {option: "index.parameter"})
CHAINS = {
    "Adjustments": {
        "Black and White": ([f("CIColorControls", inputSaturation=0.0, inputContrast=1.15)], {}),
        "Brighten": ([f("CIExposureAdjust", inputEV=0.5), f("CIColorControls", inputContrast=1.05)],
                     {STRENGTH: "0.inputEV"}),
        "Faded": ([f("CIColorControls", inputSaturation=0.55, inputContrast=0.8, inputBrightness=0.08),
                   f("CIColorMonochrome", inputColor="[1 0.93 0.8 1]", inputIntensity=0.25)],
                  {STRENGTH: "1.inputIntensity"}),
        "Gloom": ([f("CIGloom", inputRadius=10.0, inputIntensity=0.75)], {STRENGTH: "0.inputIntensity"}),
        "Sepia": ([f("CIColorMonochrome", inputColor="[1 0.86 0.64 1]", inputIntensity=1.0),
                   f("CIColorControls", inputContrast=1.1, inputBrightness=0.03)],
                  {STRENGTH: "0.inputIntensity"}),
        "Sharpen": ([f("CIUnsharpMask", inputRadius=2.5, inputIntensity=0.8)], {STRENGTH: "0.inputIntensity"}),
        "Soft Blur": ([f("CIGaussianBlur", inputRadius=2.5), f("CIColorControls", inputBrightness=0.03, inputContrast=0.92)],
                      {}),
        "Vivid": ([f("CIColorControls", inputSaturation=1.6, inputContrast=1.12, inputBrightness=0.02),
                   f("CISharpenLuminance", inputSharpness=0.3)], {}),
    },
    "Comic": {
        "Halftone": ([f("CIColorControls", inputSaturation=1.35, inputContrast=1.15),
                      f("CIHalftone", level=0.85, dotWidth=3.0)],
                     {STRENGTH: "1.level"}),
        "Noir": ([f("CIColorControls", inputSaturation=0.0, inputContrast=1.7, inputBrightness=-0.08),
                  f("CISharpenLuminance", inputSharpness=0.6),
                  f("CIGloom", inputRadius=12.0, inputIntensity=0.35)],
                 {STRENGTH: "2.inputIntensity"}),
        "Painted": ([f("CIRotoscope", inputType=2, inputBorders=True, inputLevel=0.55)], {STRENGTH: "0.inputLevel"}),
        "Pen": ([f("Pen")], {STRENGTH: "0.inputLevel", DPI: "0.inputDPI"}),
        "Posterise": ([f("CIRotoscope", inputType=0, inputBorders=False, inputLevel=0.4)], {STRENGTH: "0.inputLevel"}),
        "Retro": ([f("Retro"), f("CIColorMonochrome", inputColor="[1 0.92 0.76 1]", inputIntensity=0.3)],
                  {STRENGTH: "0.inputLevel", DPI: "0.inputDPI"}),
        "Rotoscope": ([f("Rotoscope")], {STRENGTH: "0.inputLevel", DPI: "0.inputDPI"}),
        "Sketch": ([f("Pen", inputLevel=0.3), f("CIGaussianBlur", inputRadius=0.6),
                    f("CIColorControls", inputContrast=0.8, inputBrightness=0.1)],
                   {DPI: "0.inputDPI"}),
    },
}


def main():
    for collection, chains in CHAINS.items():
        folder = os.path.join(HERE, collection)
        os.makedirs(folder, exist_ok=True)
        for name, (filters, parameters) in chains.items():
            chain = {"Filters": filters, "Parameters": parameters}
            with open(os.path.join(folder, name + ".iFilter"), "wb") as out:
                plistlib.dump(chain, out, sort_keys=True)


if __name__ == "__main__":
    main()
