/*
 * Follows one window's X11 visibility events and calls back when it becomes fully covered or stops
 * being so. Watch asks the X server for these events and installs the object as a native event
 * filter, which compares each event with the last known state. Without xcb, in the build or as the
 * running platform, Watch leaves no window id set and no cover is reported.
 */
#include "shell/X11Visibility.h"

#include <QGuiApplication>

#ifdef VORLINDE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace vorlinde::shell {

CX11Visibility::CX11Visibility(std::function<void(bool covered)> changed) : changed(std::move(changed)) {}

CX11Visibility::~CX11Visibility()
{
    // The application object may already be gone when this runs.
    if (installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void CX11Visibility::Watch(QWindow* target)
{
    if (target == window)
        return;
    window = target;
    // Cleared before the early returns below: the filter stays installed between windows, and an
    // id of 0 makes it skip all events.
    windowId = 0;
    covered = false;
#ifdef VORLINDE_HAVE_XCB
    if (!target || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    windowId = static_cast<unsigned long>(target->winId());
    // Add the visibility events to what the window already asks for.
    const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, xcb_window_t(windowId));
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    if (!reply) {
        windowId = 0;
        return;
    }
    // Setting the event mask replaces this client's whole mask for the window, so the bits Qt
    // relies on have to be carried over.
    const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    free(reply);
    xcb_change_window_attributes(connection, xcb_window_t(windowId), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    if (!installed) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed = true;
    }
#endif
}

bool CX11Visibility::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#ifdef VORLINDE_HAVE_XCB
    if (windowId == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; without it 0x8f and 0x0f are the same
    // event type.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
    if (visibility->window != xcb_window_t(windowId))
        return false;
    // A partly covered window counts as uncovered.
    const bool now = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (now != covered) {
        covered = now;
        if (changed)
            changed(covered);
    }
#else
    (void)eventType;
    (void)message;
#endif
    // False lets Qt go on to handle the event itself.
    return false;
}

} // namespace vorlinde::shell
