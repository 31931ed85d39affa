namespace shop;

entity Orders {
  key ID       : Integer;
      customer : String(80);
      status   : String(20);
      total    : Decimal(15, 2);
      placedOn : DateTime;
      revision : String(36) @odata.etag;
      Lines    : Composition of many OrderLines on Lines.order = $self;
}

entity OrderLines {
  key order    : Association to Orders;
  key lineNo   : Integer;
      item     : String(40);
      quantity : Decimal(13, 3);
      revision : String(36) @odata.etag;
}

// What a point-of-sale catalogue publishes: one row per product, in the shape of the device's
// product table (camelCase keys, the price as text).
entity Products {
  key itemNumber      : String(40);
      mdmCategoryId   : Integer;
      categoryName    : String(40);
      itemDescription : String(80);
      uomCode         : String(10);
      listPrice       : String(20);
      createdBy       : String(20);
      creationDate    : String(30);
      lastUpdatedBy   : String(20);
      lastUpdateDate  : String(30);
}

// Orders of another service on the same host (archive): records an orders instance never acts on.
entity ArchivedOrders {
  key ID       : Integer;
      customer : String(80);
}
