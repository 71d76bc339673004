#!/usr/bin/env python3
"""Writes the filter descriptions (property lists) of the blur filters, the rotoscope
graph, the photo corrections, the halftone and the rotoscope presets beside this script. Each names its fragment shader, a file of the same
folder; filters without one draw with the built-in pass-through shaders. Run it after
changing a table below."""

import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))

IMAGE = {"CIAttributeClass": "CIImage"}


def number(default, minimum=None, maximum=None, kind=None):
    attribute = {"CIAttributeClass": "NSNumber", "CIAttributeDefault": default}
    if minimum is not None:
        attribute["CIAttributeSliderMin"] = minimum
    if maximum is not None:
        attribute["CIAttributeSliderMax"] = maximum
    if kind:
        attribute["CIAttributeType"] = kind
    return attribute


def vector(default):
    return {"CIAttributeClass": "CIVector", "CIAttributeDefault": default}


# name: (parameters in order, shader file or None)
FILTERS = {
    "CIGaussianBlur": ([("inputRadius", number(10.0, 0.0, 100.0, "CIAttributeTypeDistance"))], "CIGaussianBlur.frag"),
    "CIGloom": ([("inputRadius", number(10.0, 0.0, 100.0, "CIAttributeTypeDistance")),
                 ("inputIntensity", number(0.5, 0.0, 1.0, "CIAttributeTypeScalar"))], "CIGloom.frag"),
    "CIUnsharpMask": ([("inputRadius", number(2.5, 0.0, 100.0, "CIAttributeTypeDistance")),
                       ("inputIntensity", number(0.5, 0.0, 1.0, "CIAttributeTypeScalar"))], "CIUnsharpMask.frag"),
    "CISharpenLuminance": ([("inputSharpness", number(0.4, 0.0, 2.0, "CIAttributeTypeScalar"))],
                           "CISharpenLuminance.frag"),
    # The rotoscope's own defaults are set by its class; these are for the inspectors.
    "CIRotoscope": ([("inputLevel", number(0.55, 0.0, 1.0, "CIAttributeTypeScalar")),
                     ("inputBorders", number(True, kind="CIAttributeTypeBoolean")),
                     ("inputType", number(0, 0, 2, "CIAttributeTypeInteger"))], None),
    "CIRGB2LAB": ([], "CIRGB2LAB.frag"),
    "CILAB2RGB": ([], "CILAB2RGB.frag"),
    "CIBilateralBlur3": ([("sd", number(1.0, 0.0, 3.0, "CIAttributeTypeDistance")),
                          ("sr", number(0.1, 0.0, 1.0, "CIAttributeTypeScalar"))], "CIBilateralBlur3.frag"),
    "CIDogSep": ([("pass", number(0, 0, 1, "CIAttributeTypeInteger")),
                  ("sigma_e", number(1.0, 0.1, 5.0, "CIAttributeTypeDistance")),
                  ("sigma_r", number(1.6, 0.1, 5.0, "CIAttributeTypeDistance")),
                  ("tau", number(0.98, 0.5, 1.0, "CIAttributeTypeScalar")),
                  ("phi", number(2.0, 0.0, 10.0, "CIAttributeTypeScalar")),
                  ("e", number(0.0, -10.0, 10.0, "CIAttributeTypeScalar"))], "CIDogSep.frag"),
    "CIColorQuantificationToRGB": ([("nbins", number(4.0, 2.0, 16.0, "CIAttributeTypeScalar")),
                                    ("phi_q", number(3.4, 0.5, 16.0, "CIAttributeTypeScalar"))],
                                   "CIColorQuantificationToRGB.frag"),
    "CIPainted": ([("inputRadius", number(10.0, 1.0, 24.0, "CIAttributeTypeDistance"))], "CIPainted.frag"),
    "CIPainted10": ([], "CIPainted10.frag"),
    "CIMultiply": ([("inputImage1", IMAGE), ("factor", vector([1.0, 1.0]))], "CIMultiply.frag"),
    # The photo corrections and the halftone of the filter chains.
    "CIColorControls": ([("inputSaturation", number(1.0, 0.0, 2.0, "CIAttributeTypeScalar")),
                         ("inputBrightness", number(0.0, -1.0, 1.0, "CIAttributeTypeScalar")),
                         ("inputContrast", number(1.0, 0.25, 4.0, "CIAttributeTypeScalar"))], "CIColorControls.frag"),
    "CIExposureAdjust": ([("inputEV", number(0.0, -10.0, 10.0, "CIAttributeTypeScalar"))], "CIExposureAdjust.frag"),
    "CIHalftone": ([("level", number(1.0, 0.0, 1.0, "CIAttributeTypeScalar")),
                    ("dotWidth", number(3.0, 1.0, 50.0, "CIAttributeTypeDistance"))], "CIHalftone.frag"),
    # The presets draw with other filters; these are their parameters and defaults (Retro
    # and Rotoscope set their own).
    "Pen": ([("inputLevel", number(0.55, 0.0, 1.0, "CIAttributeTypeScalar")),
             ("inputDPI", number(72.0, 18.0, 1200.0, "CIAttributeTypeScalar"))], None),
    "Retro": ([("inputLevel", number(0.0, 0.0, 1.0, "CIAttributeTypeScalar")),
               ("inputDotSize", number(5.0, 1.0, 40.0, "CIAttributeTypeDistance")),
               ("inputDPI", number(72.0, 18.0, 1200.0, "CIAttributeTypeScalar"))], None),
    "Rotoscope": ([("inputLevel", number(0.0, 0.0, 1.0, "CIAttributeTypeScalar")),
                   ("inputDotSize", number(4.0, 1.0, 40.0, "CIAttributeTypeDistance")),
                   ("inputDPI", number(72.0, 18.0, 1200.0, "CIAttributeTypeScalar"))], None),
}


def main():
    for name, (parameters, shader) in FILTERS.items():
        attributes = {"CIAttributeFilterName": name, "inputImage": IMAGE}
        attributes.update(dict(parameters))
        description = {
            "inputKeys": ["inputImage"] + [key for key, _ in parameters],
            "outputKeys": ["outputImage"],
            "attributes": attributes,
        }
        if shader:
            description["fragmentShaderPath"] = shader
        with open(os.path.join(HERE, name + ".filter"), "wb") as out:
            plistlib.dump(description, out, sort_keys=True)


if __name__ == "__main__":
    main()
