/*
 * Draws rectangles, text and pixel blocks with a QPainter behind the device context interface. The
 * painter is either borrowed or owned, painter_ points at the one in use, and the drawing calls
 * check IsActive first. WrapPixels lays a QImage over a block's own memory, as the source for
 * CopyPixels and as the target of a memory context. That memory must therefore outlive the image
 * or context using it.
 */
#include "shell/QtDeviceContext.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QString>

#include <limits>

#include "imaging/DibSurface.h"
#include "platform/MessageBox.h"

namespace vorlinde::shell {

namespace {

QColor ToQColor(platform::Colour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

QRect ToQRect(const platform::Rect& rect)
{
    // Rect excludes its right and bottom edges, while QRect's two-point constructor includes them:
    // 0 to 10 becomes 0 to 9, still 10 pixels wide.
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QImage::Format FormatFor(int depth)
{
    switch (depth) {
    case 16:
        return QImage::Format_RGB555;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return QImage::Format_RGB32;
    default:
        // Serves as the refusal that WrapPixels tests for.
        return QImage::Format_Invalid;
    }
}

} // namespace

CQtDeviceContext::CQtDeviceContext(QPainter& painter) : painter_(&painter) {}

CQtDeviceContext::CQtDeviceContext(QPaintDevice* device)
{
    if (!device)
        return;
    ownPainter_ = std::make_unique<QPainter>();
    // painter_ is set only when painting could start, so a failure leaves the context inactive.
    if (ownPainter_->begin(device))
        painter_ = ownPainter_.get();
}

CQtDeviceContext::~CQtDeviceContext()
{
    // The painter must end here: target_ is declared after ownPainter_ and so is destroyed before
    // it, which would leave an active painter on a dead image.
    if (ownPainter_ && ownPainter_->isActive())
        ownPainter_->end();
}

bool CQtDeviceContext::IsActive() const
{
    return painter_ && painter_->isActive();
}

QFont CQtDeviceContext::GuiFont()
{
    return QApplication::font();
}

QImage CQtDeviceContext::WrapPixels(const platform::PixelBlock& block)
{
    const QImage::Format format = FormatFor(block.depth);
    if (format == QImage::Format_Invalid || !block.pixels || block.width <= 0 || block.height <= 0)
        return {};
    // Computed in 64 bits so that a huge width cannot overflow. Five pixels at 24 bits need 15
    // bytes, and a smaller or negative stride is refused.
    const int64_t rowBytes = int64_t(block.width) * (block.depth / 8);
    if (block.stride < rowBytes || block.stride > std::numeric_limits<int>::max())
        return {};
    return QImage(block.pixels, block.width, block.height, block.stride, format);
}

QImage CQtDeviceContext::WrapSurface(const CDibSurface& surface)
{
    return WrapPixels(surface.Block());
}

std::unique_ptr<platform::IDeviceContext> CQtDeviceContext::CreateMemoryContext(const platform::PixelBlock& target)
{
    QImage image = WrapPixels(target);
    if (image.isNull())
        return nullptr;
    // Starts inactive on a null device, because the painter has to begin on target_, whose address
    // stays fixed inside the heap-allocated context.
    auto context = std::unique_ptr<CQtDeviceContext>(new CQtDeviceContext(static_cast<QPaintDevice*>(nullptr)));
    // The context must hold the only reference: a painter detaches (copies)
    // an image that is shared, and would then draw into the copy.
    context->target_ = std::move(image);
    context->ownPainter_ = std::make_unique<QPainter>();
    if (!context->ownPainter_->begin(&context->target_))
        return nullptr;
    context->painter_ = context->ownPainter_.get();
    if (target.bottomUp) {
        // Callers draw in top-down coordinates; the block's first row in memory is the bottom one.
        context->painter_->translate(0, target.height);
        // With height 4, the caller's row 0 lands in memory row 3, the top row of a bottom-up
        // block.
        context->painter_->scale(1, -1);
    }
    context->painter_->setFont(GuiFont());
    return context;
}

platform::TextExtent CQtDeviceContext::MeasureText(std::string_view text)
{
    // Uses the font alone, so measuring works on an inactive context too, and DrawText fills a
    // background of this same size.
    const QFontMetrics metrics(GuiFont());
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void CQtDeviceContext::FillRect(const platform::Rect& rect, platform::Colour colour)
{
    if (!IsActive() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    painter_->fillRect(ToQRect(rect), ToQColor(colour));
}

void CQtDeviceContext::FrameRect(const platform::Rect& rect, platform::Colour colour)
{
    if (!IsActive() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const QColor c = ToQColor(colour);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Four fills of one pixel each keep the frame inside the rectangle: from left 10 to right 13
    // the sides are columns 10 and 12. A pen outline would depend on the painter's pen.
    painter_->fillRect(QRect(rect.left, rect.top, width, 1), c);
    painter_->fillRect(QRect(rect.left, rect.bottom - 1, width, 1), c);
    painter_->fillRect(QRect(rect.left, rect.top, 1, height), c);
    painter_->fillRect(QRect(rect.right - 1, rect.top, 1, height), c);
}

void CQtDeviceContext::DrawText(int x, int y, std::string_view text, platform::Colour textColour,
                                platform::Colour background)
{
    if (!IsActive())
        return;
    const QString string = ToQString(text);
    const QFont font = GuiFont();
    const QFontMetrics metrics(font);
    // Font and pen are changed below; restoring them keeps a borrowed painter as its owner set it.
    painter_->save();
    painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()), ToQColor(background));
    painter_->setFont(font);
    painter_->setPen(ToQColor(textColour));
    // The caller's y is the top of the text, but Qt draws from the baseline: with an ascent of 12,
    // y 20 gives 32.
    painter_->drawText(QPoint(x, y + metrics.ascent()), string);
    painter_->restore();
}

bool CQtDeviceContext::CopyPixels(int x, int y, const platform::PixelBlock& source)
{
    if (!IsActive())
        return false;
    const QImage image = WrapPixels(source);
    // False means nothing was drawn, either for want of an active painter or because the block
    // cannot be wrapped.
    if (image.isNull())
        return false;
    painter_->save();
    // A plain source copy, as a block transfer does it. Printers and PDF
    // files have no composition modes; the pixels are opaque there anyway.
    if (painter_->paintEngine() && painter_->paintEngine()->hasFeature(QPaintEngine::PorterDuff))
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
    if (source.bottomUp) {
        painter_->translate(x, y + source.height);
        painter_->scale(1, -1);
        painter_->drawImage(QPoint(0, 0), image);
    } else {
        painter_->drawImage(QPoint(x, y), image);
    }
    painter_->restore();
    return true;
}

void CQtDeviceContext::ShowMessageBox(std::string_view text, std::string_view caption)
{
    platform::ShowMessage(std::string(text), std::string(caption), platform::kMbOk);
}

} // namespace vorlinde::shell
