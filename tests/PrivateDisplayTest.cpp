// The display the tests run on admits this test program alone: any other client, which
// lacks the cookie made for it, is refused, and so can neither reach the tests' windows
// nor end the display early.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

#include "support/PrivateDisplay.h"

TEST (PrivateDisplay, AdmitsOnlyClientsWithItsCookie)
{
    const char* display = std::getenv ("DISPLAY");
    ASSERT_NE (display, nullptr);
    ASSERT_EQ (display[0], ':');
    EXPECT_GE (std::atoi (display + 1), privatedisplay::lowestNumber) << display;

    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    char otherCookie[16] = { 't', 'o', 'r', 'v', 'a' };

    struct Case
    {
        const char* who;
        std::optional<xcb_auth_info_t> credentials; // none: the test program's own authority file
        bool admitted;
    };
    // The refused clients come first, so the last row also shows the display outlived them.
    const Case cases[] = {
        { "a client without credentials", xcb_auth_info_t { 0, nullptr, 0, nullptr }, false },
        { "a client with another cookie", xcb_auth_info_t { sizeof cookieName - 1, cookieName, sizeof otherCookie, otherCookie }, false },
        { "this test program", std::nullopt, true },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.who);
        auto* connection = c.credentials.has_value() ? xcb_connect_to_display_with_auth_info (display, &*c.credentials, nullptr)
                                                     : xcb_connect (display, nullptr);
        EXPECT_EQ (xcb_connection_has_error (connection) == 0, c.admitted);
        xcb_disconnect (connection);
    }
}
