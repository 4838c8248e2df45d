#pragma once

#include <functional>

class QUrl;

// Hands web pages and documents to the desktop (browser, PDF viewer). A
// test replaces the handler to see what would be opened without starting
// anything.
class UrlOpener
{
public:
    using Handler = std::function<bool(const QUrl&)>;

    // True when a handler took the location.
    static bool open(const QUrl& url);

    // The only way tests reach the opener's inside.
    class TestSeam;
};

class UrlOpener::TestSeam
{
public:
    // An empty handler returns to the desktop's own. For the whole process:
    // the opener has no instance, whatever opens a page goes through it.
    static void setHandler(const Handler& handler);
};
