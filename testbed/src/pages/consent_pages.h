// The application web host's legal pages that the consent dialog shows:
// "/eula" (terms of use) and "/pp" (privacy policy), and the information page's
// "/aboutIos". Each names its path and
// its "lang" in its text, so a picture of the page shows which one was loaded.
#pragma once

namespace korvi::testbed {

class Router;

void registerConsentPages(Router& router);

}  // namespace korvi::testbed
