/*
 * Opens a location through a replaceable process-wide handler held in a function-local static, or
 * through the desktop's opener while that handler is empty.
 */
#include "main/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

UrlOpener::Handler& handler()
{
    static UrlOpener::Handler replaced;
    return replaced;
}

} // namespace

bool UrlOpener::open(const QUrl& url)
{
    return handler() ? handler()(url) : QDesktopServices::openUrl(url);
}

void UrlOpener::TestSeam::setHandler(const Handler& replacement)
{
    handler() = replacement;
}
