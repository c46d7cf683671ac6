/*
 * Filters every event the application delivers while a load phase is active. Begin installs the
 * object as an event filter on the application object and End removes it, so in between it sees
 * events before their receivers do. Pump runs the queued events through that filter: paints pass,
 * input is swallowed, and Escape or a window close sets the cancelled flag. The flag outlives End
 * and can still be read afterwards.
 */
#include "shell/LoadingInput.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vorlinde::shell {

namespace {

// Input that would act on the program while it is loading.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

CLoadingInput::~CLoadingInput()
{
    if (active)
        End();
}

void CLoadingInput::Begin()
{
    // Calls do not nest: a repeated Begin is ignored, and one End lifts the filter.
    if (active)
        return;
    active = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void CLoadingInput::End()
{
    if (!active)
        return;
    active = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CLoadingInput::Pump()
{
    // A paint handled here must not start another pump.
    if (!active || pumping)
        return;
    pumping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping = false;
}

bool CLoadingInput::eventFilter(QObject* watched, QEvent* event)
{
    if (!active)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Tested before IsUserInput, which would swallow the key without recording the cancel.
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelled = true;
        return true;
    }
    if (type == QEvent::Close && watched->isWidgetType()) {
        // The window stays; the load stops, and a second close then ends the program.
        cancelled = true;
        // A close event starts out accepted, so swallowing it alone would still let the window
        // close.
        event->ignore();
        return true;
    }
    if (IsUserInput(type))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace vorlinde::shell
