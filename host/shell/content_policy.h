#pragma once
// What the page may load and where it may send requests.

#include <QByteArray>
#include <QString>

namespace tolve {

// The addresses the page is told about: the maker's web service and web site.
struct PageAddresses {
    QString service;
    QString website;
};

// The address of the maker's web service: the build's default address, or the address in
// TOLVE_SERVICE_URL when that is set. Read once per call from the environment.
QString serviceAddress();
QString serviceOrigin(const QString& address);
// The maker's web site, fixed at build time.
QString websiteAddress();

// The content-security policy of the page for the given service origin.
QString contentPolicy(const QString& serviceOrigin);

// The entry page with the policy and the addresses placed at the start of its head, before
// anything the page loads.
QByteArray withPolicy(const QByteArray& entryPage, const QString& policy, const PageAddresses& addresses);

}  // namespace tolve
