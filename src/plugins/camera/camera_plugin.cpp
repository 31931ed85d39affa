// The device camera through Qt Multimedia, handed to the app as a CameraFeed by a plugin the scan
// page loads when it first opens.
#include "ui/kit/camera_feed.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <limits>

namespace {

class QtCameraFeed final : public CameraFeed {
public:
    QList<CameraDescription> cameras() override
    {
        QList<CameraDescription> list;
        for (const QCameraDevice &device : QMediaDevices::videoInputs())
            list.append({device.description(), device.position() == QCameraDevice::BackFace, 0});
        return list;
    }

    bool start(int cameraIndex, FrameReceiver receiver) override
    {
        stop();
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (cameraIndex < 0 || cameraIndex >= devices.size())
            return false;
        const QCameraDevice &device = devices[cameraIndex];
        m_camera = std::make_unique<QCamera>(device);
        // The smallest format of at least 320 x 240: enough to read a barcode, cheap per frame.
        QCameraFormat chosen;
        qint64 smallest = std::numeric_limits<qint64>::max();
        for (const QCameraFormat &format : device.videoFormats()) {
            const QSize size = format.resolution();
            const qint64 area = qint64(size.width()) * size.height();
            if (size.width() >= 320 && size.height() >= 240 && area < smallest) {
                smallest = area;
                chosen = format;
            }
        }
        if (!chosen.isNull())
            m_camera->setCameraFormat(chosen);
        m_sink = std::make_unique<QVideoSink>();
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
                         [receiver = std::move(receiver)](const QVideoFrame &frame) {
                             const QImage image = frame.toImage();
                             if (!image.isNull())
                                 receiver(image);
                         });
        m_camera->start();
        return m_camera->error() == QCamera::NoError;
    }

    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        m_session.reset();
        m_sink.reset();
        m_camera.reset();
    }

    ~QtCameraFeed() override { stop(); }

private:
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
};

class QtMultimediaCamera final : public QObject, public CameraPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PONTUM_CAMERA_PLUGIN_IID)
    Q_INTERFACES(CameraPlugin)

public:
    [[nodiscard]] std::unique_ptr<CameraFeed> makeFeed() const override { return std::make_unique<QtCameraFeed>(); }
};

} // namespace

#include "camera_plugin.moc"
