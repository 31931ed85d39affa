#pragma once

#include "core/shell/dialog_service.h"

#include <QWidget>

#include <QPointer>

#include <memory>
#include <optional>

class BarcodeScannerView;
class CameraFeed;
class QStackedLayout;

// Where a scan page leaves its result for whoever opened it: `ended` is queued once, after the
// value was chosen or the page went away without one (value then empty).
class ScanOutcome : public QObject {
    Q_OBJECT
public:
    std::optional<QString> value;
Q_SIGNALS:
    void ended();
};

// The barcode scan page: prepares the camera, then shows the scanner; "Select" or the bar's back
// arrow closes it with the value read. Without a camera it says so.
class BarcodeScan : public QWidget {
    Q_OBJECT
public:
    // feed: a camera feed already opened by the caller; absent, the page opens its own.
    explicit BarcodeScan(std::unique_ptr<CameraFeed> feed = nullptr, QWidget *parent = nullptr);
    ~BarcodeScan() override;

    [[nodiscard]] BarcodeScannerView *scanner() const { return m_scanner; }
    // Where the result goes (not owned).
    void setOutcome(ScanOutcome *outcome) { m_outcome = outcome; }
    // The page registered for the menu's scan entries.
    static void install();

private:
    void prepareCamera();
    void close(const QString &value);

    QStackedLayout *m_stack;
    std::unique_ptr<CameraFeed> m_feed;  // until the camera is prepared
    BarcodeScannerView *m_scanner = nullptr;
    QPointer<ScanOutcome> m_outcome;
    bool m_ended = false;
};

// Reads a barcode with the camera page when the device has a camera, else with a text box (a
// desktop's hand scanner types into it). The feed that found the camera is the page's: one feed
// is opened per scan.
class DeviceScanner : public BarcodeScanner {
public:
    QCoro::Task<std::optional<QString>> scan(QObject *context) override;
};
