#pragma once

// The interface files of the application delegate's windows: "ZVAbout" and
// "LicenseAgreement".

namespace ZVAppKit {

void registerAboutInterfaces();

}  // namespace ZVAppKit
