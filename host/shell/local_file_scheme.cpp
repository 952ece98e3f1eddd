/*
 * Streams a local file named by the URL's decoded path. Other hosts or methods, and a file that
 * cannot be opened, fail as denied; a missing or non-regular path fails as not found.
 */
#include "local_file_scheme.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include "content_types.h"

namespace tolve {

void LocalFileSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String("localhost") || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The whole absolute path travels percent-encoded after the first slash.
    const QString filePath = url.path(QUrl::FullyDecoded).mid(1);
    if (filePath.isEmpty() || !QFileInfo(filePath).isFile()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the file, so the file is freed with the job.
    auto* file = new QFile(filePath, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    job->reply(localFileContentType(filePath), file);
}

}  // namespace tolve
