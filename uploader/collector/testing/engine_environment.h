#pragma once

#include "uploader/collector/model/image_download.h"
#include "uploader/collector/testing/fixture_site.h"

namespace tavo::test {

// The engine needs its flags before it starts: the fixture site's port goes into a host-resolver rule that sends
// every host to it, so no request of the engine leaves the machine. Image downloads get the same route.
namespace EngineEnvironment {
// Creates the site and sets the engine's flags; call once, after the application object exists.
void prepare();
// A host of the film site where nothing answers: the engine's connection to it is refused.
inline const QString kRefusedHost = QStringLiteral("refused.douban.com");
// A person page of the main host that answers with the site's verification page and 403.
inline const QString kVerificationPath = QStringLiteral("/personage/1000007/");
FixtureSite *site();
ImageDownload::TestRoute imageRoute();
// The film site's pages of the fixtures: start and search pages, a film with its credits, its people, images,
// and the site's verification page.
void serveFilmSite(FixtureSite *site);
}  // namespace EngineEnvironment

}  // namespace tavo::test
