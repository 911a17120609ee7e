#pragma once
// The maker's logo: two rings round a four-petal rosette and "uasar games", faded in and out.

namespace zoomling {

void ShowLogo();
void FadeLogo();

}  // namespace zoomling
