using shop from '../db/schema';

@requires: 'authenticated-user'
@path: 'orders'
service OrdersService {
  // The lines are reachable under both names: "Lines" as a plain association, "to_Lines" as SAP
  // services name their navigation properties.
  @cds.query.limit.max: 5
  entity Orders     as projection on shop.Orders {
    *,
    Lines as to_Lines : redirected to OrderLines
  };
  @cds.query.limit.max: 5
  entity OrderLines as projection on shop.OrderLines;
  @cds.query.limit.max: 5
  entity Products   as projection on shop.Products;
  // A list no clerk may read: its refusal (403) must not keep a record from opening.
  @requires: 'admin'
  @cds.redirection.target: false
  entity Restricted as projection on shop.Orders { key ID, customer };
}
