#pragma once

#include "core/shell/dialog_service.h"

#include <QWidget>

#include <QPointer>

#include <optional>

class BarcodeScannerView;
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
    explicit BarcodeScan(QWidget *parent = nullptr);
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
    BarcodeScannerView *m_scanner = nullptr;
    QPointer<ScanOutcome> m_outcome;
    bool m_ended = false;
};

// Reads a barcode with the camera page when the device has a camera, else with a text box (a
// desktop's hand scanner types into it).
class DeviceScanner : public BarcodeScanner {
public:
    QCoro::Task<std::optional<QString>> scan(QObject *context) override;
};
