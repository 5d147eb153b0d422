#include "app/report_place.h"

#include "cleanup/report_place.h"
#include "registry/install_path.h"
#include "registry/registry_view.h"
#include "report/report.h"

namespace app {

std::optional<report::AskedPlace> AskedReportPlace(
    platform::Platform& platform, const std::optional<std::u16string>& asked) {
  if (!asked) {
    return std::nullopt;
  }
  char16_t installPath[product::kInstallPathCapacity] = {};
  registry::RegistryView view = registry::kOwnView;
  report::Report quiet;  // writes nothing
  const bool read = registry::ReadInstallPath(
                        platform.registry, platform.systemInfo, quiet,
                        {registry::ViewsToRead(platform.systemInfo), false},
                        installPath, view) == registry::InstallPath::kRead;
  return cleanup::PlaceAskedReport(platform.files, platform.systemInfo, *asked,
                                   read ? installPath : u"");
}

}  // namespace app
