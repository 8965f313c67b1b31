/*
 * Turns a drag's MIME data into a DropIntake: local-file URLs become files, other valid URLs
 * become link text one per line, and plain text without URLs is passed on whole as links.
 */
#include "uploader/main_window/drop_intake.h"

#include <QMimeData>
#include <QStringList>

bool DropIntake::accepts(const QMimeData *data) { return data && (data->hasUrls() || data->hasText()); }

DropIntake DropIntake::from(const QMimeData *data)
{
    DropIntake intake;
    if (!data)
        return intake;
    if (data->hasUrls()) {
        QStringList links;
        for (const QUrl &url : data->urls()) {
            // Invalid non-local URLs are dropped silently; a drop of only those yields an empty
            // intake.
            if (url.isLocalFile())
                intake.files.append(url);
            else if (url.isValid())
                links.append(url.toString(QUrl::FullyEncoded));
        }
        intake.links = links.join(QLatin1Char('\n'));
    } else if (data->hasText()) {
        // A browser's dragged text: the queue finds the links in it.
        intake.links = data->text();
    }
    return intake;
}
