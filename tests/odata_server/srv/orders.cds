using shop from '../db/schema';

@requires: 'authenticated-user'
@path: 'orders'
service OrdersService {
  @cds.query.limit.max: 5
  entity Orders     as projection on shop.Orders;
  @cds.query.limit.max: 5
  entity OrderLines as projection on shop.OrderLines;
}
