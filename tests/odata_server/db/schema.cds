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
}
