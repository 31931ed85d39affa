using shop from '../db/schema';

// A second service on the same host, under /odata/v4/archive and /odata/v2/archive. Its orders
// share their keys with the orders service's: a link into it that a client followed with the
// orders instance's credentials would act on the wrong record.
@requires: 'authenticated-user'
@path: 'archive'
service ArchiveService {
  entity Orders as projection on shop.ArchivedOrders;
}
