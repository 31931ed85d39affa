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
  // The same products with the price as a decimal, which V4 writes as a JSON number.
  @cds.query.limit.max: 5
  @cds.redirection.target: false
  entity PricedProducts as projection on shop.Products {
    key itemNumber, mdmCategoryId, categoryName, itemDescription, uomCode,
    cast(listPrice as Decimal(10, 2)) as listPrice : Decimal(10, 2),
    createdBy, creationDate, lastUpdatedBy, lastUpdateDate
  };
  // The same products under the device table's own column names (snake_case).
  @cds.query.limit.max: 5
  @cds.redirection.target: false
  entity ProductRows as projection on shop.Products {
    key itemNumber as item_number, mdmCategoryId as mdm_category_id, categoryName as category_name,
    itemDescription as item_description, uomCode as uom_code,
    cast(listPrice as Decimal(10, 2)) as list_price : Decimal(10, 2),
    createdBy as created_by, creationDate as creation_date, lastUpdatedBy as last_updated_by,
    lastUpdateDate as last_update_date
  };
  // A list no clerk may read: its refusal (403) must not keep a record from opening.
  @requires: 'admin'
  @cds.redirection.target: false
  entity Restricted as projection on shop.Orders { key ID, customer };
}
