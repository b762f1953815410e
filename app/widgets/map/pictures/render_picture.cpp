// Build tool: renders the map's SVG drawings to PNG at their resource sizes, and
// makes the globe's world image from a plain equirectangular earth picture.
//   render_picture svg <drawing.svg> <out.png> <width> <height>
//   render_picture earth <earth picture> <out.png> <width> <height>
// The world image is mirrored east-west, as the globe's texture coordinates expect.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s svg|earth <input> <out.png> <width> <height>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString const input = QString::fromLocal8Bit(argv[2]);
    QString const output = QString::fromLocal8Bit(argv[3]);
    int const width = std::atoi(argv[4]);
    int const height = std::atoi(argv[5]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "render_picture: %s x %s is not a picture size\n", argv[4], argv[5]);
        return 2;
    }
    QImage picture;
    if (std::strcmp(argv[1], "svg") == 0) {
        QSvgRenderer renderer(input);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "render_picture: cannot read %s\n", argv[2]);
            return 1;
        }
        picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    } else if (std::strcmp(argv[1], "earth") == 0) {
        QImage const earth(input);
        if (earth.isNull()) {
            std::fprintf(stderr, "render_picture: cannot read %s\n", argv[2]);
            return 1;
        }
        picture = earth.convertToFormat(QImage::Format_RGB888)
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .mirrored(true, false);
    } else {
        std::fprintf(stderr, "render_picture: unknown kind %s\n", argv[1]);
        return 2;
    }
    if (!picture.save(output, "PNG")) {
        std::fprintf(stderr, "render_picture: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
